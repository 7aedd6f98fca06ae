import { Component, type ErrorInfo, type ReactNode } from 'react';
import { t } from '../../core/i18n';

interface State {
  error: Error | null;
}

/** Replaces the page with the error screen when any view throws while rendering. */
export class ErrorBoundary extends Component<{ children: ReactNode }, State> {
  override state: State = { error: null };

  static getDerivedStateFromError(error: unknown): State {
    return { error: error instanceof Error ? error : new Error(String(error)) };
  }

  override componentDidCatch(error: unknown, info: ErrorInfo): void {
    console.error('render failed', error, info.componentStack);
  }

  override render() {
    return this.state.error ? <ErrorScreen error={this.state.error} /> : this.props.children;
  }
}

export function errorDetails(error: Error): string {
  return `${error.name}: ${error.message}\n${error.stack ?? ''}`;
}

// Colour roles with light fallbacks: the theme engine writes the properties
// on the root element itself, so they survive a broken stylesheet.
const role = (name: string, fallback: string, alpha = 1) =>
  `rgb(var(--md-${name}, ${fallback}) / ${alpha})`;

const pill = {
  height: 40,
  padding: '0 20px',
  borderRadius: 20,
  fontSize: 14,
  fontWeight: 500,
  fontFamily: 'inherit',
  cursor: 'pointer',
} as const;

/**
 * Styled with inline values only, so it still works when the stylesheet is
 * what broke; the texts come from the plain translator because the store may
 * be unusable.
 */
export function ErrorScreen({ error }: { error: Error }) {
  const details = errorDetails(error);
  const copy = () => {
    if (typeof navigator !== 'undefined' && navigator.clipboard) {
      navigator.clipboard.writeText(details).catch(() => {});
    }
  };
  return (
    <div
      role="alert"
      style={{
        position: 'fixed',
        inset: 0,
        display: 'flex',
        alignItems: 'center',
        justifyContent: 'center',
        padding: 24,
        background: role('surface', '248 249 255'),
        color: role('on-surface', '25 28 32'),
        fontFamily: 'var(--app-font, system-ui), system-ui, sans-serif',
      }}
    >
      <div
        style={{
          width: '100%',
          maxWidth: 520,
          boxSizing: 'border-box',
          padding: 28,
          borderRadius: 28,
          background: role('surface-container-high', '230 232 238'),
          boxShadow: '0 8px 28px rgb(0 0 0 / 0.18)',
        }}
      >
        <h1 style={{ margin: 0, fontSize: 22, fontWeight: 400, lineHeight: '28px' }}>
          {t('errorTitle')}
        </h1>
        <p style={{ margin: '12px 0 16px', fontSize: 14, lineHeight: '20px', opacity: 0.8 }}>
          {t('errorText')}
        </p>
        <pre
          style={{
            margin: 0,
            maxHeight: 140,
            overflow: 'auto',
            padding: 12,
            borderRadius: 12,
            fontSize: 11,
            lineHeight: '16px',
            whiteSpace: 'pre-wrap',
            wordBreak: 'break-word',
            userSelect: 'text',
            WebkitUserSelect: 'text',
            background: role('surface-container-lowest', '255 255 255'),
          }}
        >
          {details}
        </pre>
        <div style={{ display: 'flex', justifyContent: 'flex-end', gap: 8, marginTop: 20 }}>
          <button
            type="button"
            onClick={copy}
            style={{
              ...pill,
              background: 'transparent',
              color: role('primary', '54 97 142'),
              border: `1px solid ${role('outline', '115 119 127')}`,
            }}
          >
            {t('copyDetails')}
          </button>
          <button
            type="button"
            onClick={() => window.location.reload()}
            style={{
              ...pill,
              border: 'none',
              background: role('primary', '54 97 142'),
              color: role('on-primary', '255 255 255'),
            }}
          >
            {t('reload')}
          </button>
        </div>
      </div>
    </div>
  );
}
