import { act, render, screen, waitFor } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { installFakeHost } from '../../test/fakeHost';
import { startPage } from '../boot';
import { ErrorBoundary } from './ErrorBoundary';

function Broken(): never {
  throw new TypeError('cannot read the queue');
}

function setVisibility(state: DocumentVisibilityState) {
  Object.defineProperty(document, 'visibilityState', { configurable: true, get: () => state });
}

const actEnv = globalThis as { IS_REACT_ACT_ENVIRONMENT?: boolean };

// startPage renders the way the page does, with React's own scheduling.
beforeEach(() => {
  actEnv.IS_REACT_ACT_ENVIRONMENT = false;
});

afterEach(() => {
  actEnv.IS_REACT_ACT_ENVIRONMENT = true;
  // Restores jsdom's own getter.
  delete (document as unknown as Record<string, unknown>).visibilityState;
});

describe('error boundary', () => {
  it('replaces a view that throws while rendering with the error screen', () => {
    const error = vi.spyOn(console, 'error').mockImplementation(() => {});
    const { container } = render(
      <ErrorBoundary>
        <Broken />
      </ErrorBoundary>,
    );
    expect(screen.getByRole('heading')).toHaveTextContent('Something went wrong');
    expect(screen.getByText(/your library and settings are safe/)).toBeInTheDocument();
    const details = container.querySelector('pre')?.textContent ?? '';
    expect(details).toMatch(/^TypeError: cannot read the queue\n/);
    expect(details).toContain('Broken');
    expect(screen.getByRole('button', { name: 'Copy details' })).toBeInTheDocument();
    expect(screen.getByRole('button', { name: 'Reload' })).toBeInTheDocument();
    expect(error).toHaveBeenCalledWith('render failed', expect.any(TypeError), expect.any(String));
  });
});

describe('start-up contract', () => {
  it.each(['hidden', 'visible'] as const)(
    'tells the host once the first render of a %s page is committed',
    async (visibility) => {
      setVisibility(visibility);
      const host = installFakeHost();
      const container = document.body.appendChild(document.createElement('div'));
      const root = startPage(container, () => <p>hello</p>);
      await waitFor(() => expect(host.callsTo('app_ready')).toHaveLength(1));
      expect(container).toHaveTextContent('hello');
      act(() => root.unmount());
    },
  );

  it('still shows the page and tells the host when the root throws on its first render', async () => {
    const error = vi.spyOn(console, 'error').mockImplementation(() => {});
    setVisibility('hidden');
    const host = installFakeHost();
    const container = document.body.appendChild(document.createElement('div'));
    const root = startPage(container, Broken);
    await waitFor(() => expect(host.callsTo('app_ready').length).toBeGreaterThan(0));
    expect(container).toHaveTextContent('Something went wrong');
    act(() => root.unmount());
    error.mockRestore();
  });

  it('renders with the stylesheet defaults when the early theme fails', async () => {
    const error = vi.spyOn(console, 'error').mockImplementation(() => {});
    // The theme cannot write its colour roles on the root element.
    const write = vi.spyOn(document.documentElement.style, 'setProperty').mockImplementation(() => {
      throw new Error('read-only style');
    });
    const host = installFakeHost();
    const container = document.body.appendChild(document.createElement('div'));
    const root = startPage(container, () => <p>hello</p>);
    write.mockRestore();
    await waitFor(() => expect(host.callsTo('app_ready')).toHaveLength(1));
    expect(container).toHaveTextContent('hello');
    expect(error).toHaveBeenCalledWith('early theme failed', expect.any(Error));
    act(() => root.unmount());
    error.mockRestore();
  });
});
