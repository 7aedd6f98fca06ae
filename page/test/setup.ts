import '@testing-library/jest-dom/vitest';
import { cleanup } from '@testing-library/react';
import { afterEach, vi } from 'vitest';
import { applyLanguage } from '../core/i18n';
import { resetSyncFlag, resetThumbQueue } from '../core/library';
import { resetStore } from '../core/store';
import { resetStartUp } from '../views/shell/startUp';

afterEach(() => {
  cleanup();
  resetStore();
  resetThumbQueue();
  resetSyncFlag();
  resetStartUp();
  applyLanguage('auto');
  delete window.__orvena;
  vi.useRealTimers();
});
