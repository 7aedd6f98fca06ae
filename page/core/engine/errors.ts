import type { MessageKey } from '../i18n';

// MediaError codes: 1 aborted, 2 network, 3 decode, 4 source not supported.
export function mediaErrorKey(code: number | undefined): MessageKey {
  switch (code) {
    case 2:
      return 'errNetwork';
    case 3:
      return 'errDecode';
    case 4:
      return 'errFormat';
    default:
      return 'errUnknown';
  }
}
