import { useT } from '../../core/i18n';
import { cx } from './cx';

export const AUTHOR_HANDLE = 'quillmark';

export function AuthorCredit({ centered = false }: { centered?: boolean }) {
  const t = useT();
  return (
    <div className={cx('flex items-center gap-2', centered && 'justify-center')}>
      <span className="text-body-md text-on-surface-variant">{t('author')}</span>
      <span className="rounded-full bg-primary px-3 py-1 text-label-lg text-on-primary shadow-sm transition-transform duration-200 ease-emphasized hover:scale-105">
        {AUTHOR_HANDLE}
      </span>
    </div>
  );
}
