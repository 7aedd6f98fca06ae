import type { Config } from 'tailwindcss';
import plugin from 'tailwindcss/plugin';
import { ROLES } from './core/theme/roles';

const roleColors = Object.fromEntries(
  ROLES.map((role) => [role, `rgb(var(--md-${role}) / <alpha-value>)`]),
);

const EMPHASIZED = 'cubic-bezier(.2,0,0,1)';

type TypeStyle = [string, { lineHeight: string; letterSpacing: string; fontWeight: string }];
const type = (size: number, line: number, spacing: string, weight: string): TypeStyle => [
  `${size}px`,
  { lineHeight: `${line}px`, letterSpacing: spacing, fontWeight: weight },
];

const tokens = plugin(({ addBase, addComponents }) => {
  addBase({
    // Nothing is selectable but what the user may want to copy.
    body: { userSelect: 'none', WebkitUserSelect: 'none' },
    'input, textarea, [contenteditable="true"]': { userSelect: 'text', WebkitUserSelect: 'text' },
    img: { WebkitUserDrag: 'none' },
    'video::-webkit-media-controls, video::-webkit-media-controls-enclosure': {
      display: 'none !important',
    },

    '::-webkit-scrollbar': { width: '12px', height: '12px' },
    '::-webkit-scrollbar-track, ::-webkit-scrollbar-corner': { background: 'transparent' },
    '::-webkit-scrollbar-thumb': {
      backgroundColor: 'rgb(var(--md-outline-variant))',
      backgroundClip: 'padding-box',
      border: '3px solid transparent',
      borderRadius: '9999px',
    },
    '::-webkit-scrollbar-thumb:hover': { backgroundColor: 'rgb(var(--md-outline))' },

    '@media (prefers-reduced-motion: reduce)': {
      '*, *::before, *::after': {
        animationDuration: '.01ms !important',
        animationIterationCount: '1 !important',
        transitionDuration: '.01ms !important',
        scrollBehavior: 'auto !important',
      },
    },
  });

  addComponents({
    '.selectable': { userSelect: 'text', WebkitUserSelect: 'text', cursor: 'text' },

    '.focus-ring:focus-visible': {
      outline: '2px solid rgb(var(--md-primary))',
      outlineOffset: '2px',
    },

    // Keyframes ride along with the classes: Tailwind only emits theme
    // keyframes for animate-* utilities, which these classes are not.
    '@keyframes skeleton': {
      from: { backgroundPosition: '200% 0' },
      to: { backgroundPosition: '-200% 0' },
    },
    '.skeleton': {
      backgroundImage:
        'linear-gradient(100deg, transparent 30%, rgb(var(--md-on-surface) / .09) 50%, transparent 70%)',
      backgroundSize: '200% 100%',
      animation: 'skeleton 1.5s linear infinite',
    },

    '@keyframes eq-bar': {
      '0%, 100%': { transform: 'scaleY(.3)' },
      '50%': { transform: 'scaleY(1)' },
    },
    '.eq-bar': {
      transformOrigin: 'bottom',
      animation: 'eq-bar .9s ease-in-out infinite',
    },

    // The range input of the slider control; --pct is the filled fraction.
    '.m3-slider': {
      WebkitAppearance: 'none',
      appearance: 'none',
      display: 'block',
      width: '100%',
      height: '20px',
      margin: '0',
      background: 'transparent',
      cursor: 'pointer',
      outline: 'none',
    },
    '.m3-slider:disabled': { opacity: '.4', cursor: 'default' },
    '.m3-slider::-webkit-slider-runnable-track': {
      height: '4px',
      borderRadius: '9999px',
      background:
        'linear-gradient(to right, rgb(var(--md-primary)) 0 var(--pct, 0%), rgb(var(--md-secondary-container)) var(--pct, 0%) 100%)',
    },
    '.m3-slider::-moz-range-track': {
      height: '4px',
      borderRadius: '9999px',
      background:
        'linear-gradient(to right, rgb(var(--md-primary)) 0 var(--pct, 0%), rgb(var(--md-secondary-container)) var(--pct, 0%) 100%)',
    },
    '.m3-slider::-webkit-slider-thumb': {
      WebkitAppearance: 'none',
      width: '14px',
      height: '14px',
      marginTop: '-5px',
      border: 'none',
      borderRadius: '9999px',
      background: 'rgb(var(--md-primary))',
      transition: `box-shadow 150ms ${EMPHASIZED}, transform 150ms ${EMPHASIZED}`,
    },
    '.m3-slider::-moz-range-thumb': {
      width: '14px',
      height: '14px',
      border: 'none',
      borderRadius: '9999px',
      background: 'rgb(var(--md-primary))',
      transition: `box-shadow 150ms ${EMPHASIZED}, transform 150ms ${EMPHASIZED}`,
    },
    '.m3-slider:hover::-webkit-slider-thumb, .m3-slider:focus-visible::-webkit-slider-thumb': {
      boxShadow: '0 0 0 8px rgb(var(--md-primary) / .16)',
    },
    '.m3-slider:hover::-moz-range-thumb, .m3-slider:focus-visible::-moz-range-thumb': {
      boxShadow: '0 0 0 8px rgb(var(--md-primary) / .16)',
    },
    '.m3-slider:active::-webkit-slider-thumb': { transform: 'scale(1.15)' },
    '.m3-slider:active::-moz-range-thumb': { transform: 'scale(1.15)' },
  });
});

export default {
  content: {
    relative: true,
    files: ['./assets/**/*.html', './core/**/*.{ts,tsx}', './views/**/*.{ts,tsx}'],
  },
  darkMode: 'class',
  theme: {
    extend: {
      colors: roleColors,
      fontFamily: {
        sans: ['var(--app-font)', 'system-ui', 'sans-serif'],
      },
      fontSize: {
        'headline-lg': type(32, 40, '0', '400'),
        'headline-sm': type(24, 32, '0', '400'),
        'title-lg': type(22, 28, '0', '400'),
        'title-md': type(16, 24, '.15px', '500'),
        'title-sm': type(14, 20, '.1px', '500'),
        'body-lg': type(16, 24, '.5px', 'normal'),
        'body-md': type(14, 20, '.25px', 'normal'),
        'body-sm': type(12, 16, '.4px', 'normal'),
        'label-lg': type(14, 20, '.1px', '500'),
        'label-md': type(12, 16, '.5px', '500'),
      },
      borderRadius: {
        'm3-xl': '28px', // dialog cards, the player's error card, the drop card
        'm3-lg': '24px', // main content area, settings cards
        'm3-md': '16px', // cards and tiles
        'm3-sm': '12px', // menus, list rows
        'm3-xs': '8px', // toast, chips, compact thumbnails
      },
      transitionTimingFunction: {
        DEFAULT: 'cubic-bezier(.4,0,.2,1)',
        emphasized: EMPHASIZED,
      },
      transitionDuration: { DEFAULT: '150ms' },
      keyframes: {
        'fade-in': { from: { opacity: '0' }, to: { opacity: '1' } },
        'scale-in': {
          from: { opacity: '0', transform: 'scale(.92)' },
          to: { opacity: '1', transform: 'scale(1)' },
        },
        'slide-up': {
          from: { opacity: '0', transform: 'translateY(24px)' },
          to: { opacity: '1', transform: 'translateY(0)' },
        },
        'slide-left': {
          from: { opacity: '0', transform: 'translateX(24px)' },
          to: { opacity: '1', transform: 'translateX(0)' },
        },
        rise: {
          from: { opacity: '0', transform: 'translateY(10px)' },
          to: { opacity: '1', transform: 'translateY(0)' },
        },
        'card-in': {
          from: { opacity: '0', transform: 'translateY(12px) scale(.97)' },
          to: { opacity: '1', transform: 'translateY(0) scale(1)' },
        },
        pop: {
          '0%': { opacity: '0', transform: 'scale(.6)' },
          '60%': { transform: 'scale(1.12)' },
          '100%': { opacity: '1', transform: 'scale(1)' },
        },
        'ping-out': {
          from: { opacity: '.95', transform: 'scale(.8)' },
          to: { opacity: '0', transform: 'scale(1.5)' },
        },
      },
      animation: {
        'fade-in': 'fade-in .2s ease-out',
        'scale-in': `scale-in .22s ${EMPHASIZED}`,
        'slide-up': `slide-up .3s ${EMPHASIZED}`,
        'slide-left': `slide-left .28s ${EMPHASIZED}`,
        rise: `rise .38s ${EMPHASIZED} both`,
        'card-in': `card-in .42s ${EMPHASIZED} both`,
        pop: `pop .3s ${EMPHASIZED} both`,
        'ping-out': 'ping-out .6s ease-out forwards',
        'ping-out-slow': 'ping-out .7s ease-out forwards',
      },
    },
  },
  plugins: [tokens],
} satisfies Config;
