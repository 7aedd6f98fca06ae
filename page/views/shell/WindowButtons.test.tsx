import { act, render, screen } from '@testing-library/react';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { installFakeHost } from '../../test/fakeHost';
import { WindowButtons } from './WindowButtons';

const shell = vi.hoisted(() => ({ isMaximized: null as null | (() => Promise<boolean>) }));
vi.mock('../../core/shell', async (importOriginal) => {
  const real = await importOriginal<typeof import('../../core/shell')>();
  return {
    ...real,
    isMaximized: () => (shell.isMaximized ?? real.isMaximized)(),
  };
});

afterEach(() => {
  shell.isMaximized = null;
});

const flush = () => act(async () => {});

describe('window buttons', () => {
  it('a failed maximised-state query leaves the buttons as they were', async () => {
    installFakeHost();
    shell.isMaximized = () => Promise.reject(new Error('host unavailable'));
    render(<WindowButtons />);
    await flush();
    expect(screen.getByRole('button', { name: 'Maximize' })).toBeInTheDocument();
  });

  it('names the middle button by what a press does, following resizes', async () => {
    const host = installFakeHost();
    host.window.maximized = true;
    render(<WindowButtons />);
    await flush();
    expect(screen.getByRole('button', { name: 'Restore' })).toHaveAttribute('title', 'Restore');
    host.window.maximized = false;
    host.emit('window-resized', { width: 800, height: 600 });
    await flush();
    expect(screen.getByRole('button', { name: 'Maximize' })).not.toHaveAttribute('aria-pressed');
  });
});
