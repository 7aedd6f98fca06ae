// The guard as the entry module loads it: by importing it, before anything else.
import { waitFor } from '@testing-library/react';
import { describe, expect, it } from 'vitest';
import { installFakeHost } from '../test/fakeHost';

describe('start-up guard', () => {
  it('tells the host from the error and rejection handlers of a page that never renders, also when it refuses', async () => {
    let refuse = false;
    const host = installFakeHost({
      app_ready: () => {
        if (refuse) throw new Error('gone');
        return null;
      },
    });
    await import('./guard');
    window.dispatchEvent(
      new ErrorEvent('error', { error: new Error('module failed'), message: 'x' }),
    );
    window.dispatchEvent(new Event('unhandledrejection'));
    await waitFor(() => expect(host.callsTo('app_ready')).toHaveLength(2));
    refuse = true;
    window.dispatchEvent(new Event('unhandledrejection'));
    await waitFor(() => expect(host.callsTo('app_ready')).toHaveLength(3));
  });
});
