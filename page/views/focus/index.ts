export { cycleTab, isMenuKey, listMove, menuKeyAction, reorderTarget, stepIndex } from './rules';
export type { MenuAction, MenuKeyContext, ReorderContext, Step } from './rules';
export { focusIfThere, focusWithin, tabbables } from './dom';
