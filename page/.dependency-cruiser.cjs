// Import rules of the page, checked with the other page checks (npm test).
// Type-only imports count too: a loop through types is still a loop to read.

/** Rules and texts that need no store, no element and no host: parsing, ordering, history. */
const PURE = [
  '^core/(paths|text)\\.ts$',
  '^core/i18n/(en|vi|index)\\.ts$',
  '^core/theme/(roles|scheme|seed|fonts)\\.ts$',
  '^core/[a-z]+/(order|history|text|parse|lookup|style|tracks|types|defaults|bindings)\\.ts$',
];

module.exports = {
  forbidden: [
    {
      name: 'no-circular',
      severity: 'error',
      comment:
        'Modules form layers; a loop means two of them should be one, or a third is missing.',
      from: {},
      to: { circular: true },
    },
    {
      name: 'core-not-views',
      severity: 'error',
      comment: 'The core runs without any screen; views depend on it, never the reverse.',
      from: { path: '^core/' },
      to: { path: '^views/' },
    },
    {
      name: 'pure-not-store',
      severity: 'error',
      comment: 'Pure rules take their data as arguments, so they are tested without a store.',
      from: { path: PURE, pathNot: '\\.test\\.tsx?$' },
      to: { path: ['^core/store/', '^core/[a-z]+/(slice|services|wiring)\\.ts$', '^core/engine/'] },
    },
    {
      name: 'views-not-engine',
      severity: 'error',
      comment: 'Views read the store and call its actions; only the store drives the engine.',
      from: { path: '^views/' },
      to: { path: '^core/engine/' },
    },
    {
      name: 'not-to-unresolvable',
      severity: 'error',
      from: {},
      to: { couldNotResolve: true },
    },
  ],
  options: {
    doNotFollow: { path: 'node_modules' },
    exclude: { path: '^(node_modules|dist)/' },
    tsPreCompilationDeps: true,
    tsConfig: { fileName: 'tsconfig.json' },
    enhancedResolveOptions: { extensions: ['.ts', '.tsx', '.js', '.mjs'] },
  },
};
