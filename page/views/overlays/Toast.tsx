import { useT } from '../../core/i18n';
import { useStore } from '../../core/store';
import { Icon } from '../controls';

/** The one toast, above menus and dialogs; a new toast replaces it and replays the animation. */
export function Toast() {
  const t = useT();
  const toast = useStore((s) => s.toast);
  const set = useStore((s) => s.set);
  if (!toast) return null;
  const clear = () => set({ toast: null });
  return (
    <div className="pointer-events-none fixed inset-x-0 bottom-24 z-[70] flex justify-center px-4">
      <div
        key={toast.id}
        role="status"
        className="pointer-events-auto flex min-h-12 max-w-[560px] animate-slide-up items-center gap-2 rounded-m3-xs bg-inverse-surface py-1 pl-4 pr-1 text-inverse-on-surface shadow-lg"
      >
        <span className="flex-1 py-2 text-body-md">{toast.text}</span>
        {toast.actionLabel && (
          <button
            type="button"
            className="h-10 shrink-0 rounded-full px-3 text-label-lg text-inverse-primary hover:bg-inverse-primary/10"
            onClick={() => {
              // Cleared first, so a toast the action shows is not wiped out.
              clear();
              toast.action?.();
            }}
          >
            {toast.actionLabel}
          </button>
        )}
        <button
          type="button"
          aria-label={t('close')}
          title={t('close')}
          className="inline-flex h-10 w-10 shrink-0 items-center justify-center rounded-full hover:bg-inverse-on-surface/10"
          onClick={clear}
        >
          <Icon name="close" size={20} />
        </button>
      </div>
    </div>
  );
}
