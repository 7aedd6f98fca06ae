import { useLang, useT, type Lang, type Translate } from '../../core/i18n';
import type { MenuItem } from '../../core/store';
import {
  FORCED_ONLY,
  PREFERENCE_LANGUAGES,
  SAME_AS_INTERFACE,
  languageName,
} from '../../core/tracks';
import { Button } from '../controls';
import { openMenuFromButton, useMenuExpanded } from '../menus';

export interface LanguageChoice {
  value: string;
  label: string;
}

/**
 * What a preferred-language setting offers: following the interface, for subtitles also
 * forced tracks only, then the languages by their names in the interface language.
 */
export function languageChoices(t: Translate, lang: Lang, forcedOnly: boolean): LanguageChoice[] {
  const named = PREFERENCE_LANGUAGES.map((code) => ({
    value: code,
    label: languageName(code, lang) || code,
  })).sort((a, b) => a.label.localeCompare(b.label, lang));
  return [
    { value: SAME_AS_INTERFACE, label: t('sameAsInterface') },
    ...(forcedOnly ? [{ value: FORCED_ONLY, label: t('subsForcedOnly') }] : []),
    ...named,
  ];
}

/** A button naming the chosen language that opens the list of the others. */
export function LanguagePicker({
  name,
  label,
  value,
  forcedOnly = false,
  onChange,
}: {
  /** Names the menu, for `aria-expanded`. */
  name: string;
  label: string;
  value: string;
  /** Offers "Off unless forced" too. */
  forcedOnly?: boolean;
  onChange: (value: string) => void;
}) {
  const t = useT();
  const lang = useLang();
  const expanded = useMenuExpanded(name);
  const choices = languageChoices(t, lang, forcedOnly);
  const chosen = choices.find((c) => c.value === value) ?? choices[0];
  const fixed = forcedOnly ? 2 : 1;
  return (
    <Button
      variant="tonal"
      menu={{ name, expanded }}
      onClick={(e) => {
        const items: MenuItem[] = choices.map((c) => ({
          label: c.label,
          checked: c.value === chosen.value,
          onClick: () => onChange(c.value),
        }));
        items.splice(fixed, 0, { divider: true });
        openMenuFromButton(e, items, { right: true });
      }}
    >
      <span className="sr-only">{`${label}: `}</span>
      {chosen.label}
    </Button>
  );
}
