export { MenuView } from './MenuView';
export type { MenuViewProps } from './MenuView';
export { openMenuAtElement, openMenuAtPointer, openMenuFromButton } from './open';
export { originOf, useMenuExpanded } from './origin';
export type { MenuOrigin } from './origin';
export {
  MENU_MARGIN,
  expectedMenuHeight,
  menuPointFor,
  placeMenu,
  placeSubmenu,
} from './placement';
export type { AnchorOptions, Box, Point, Size } from './placement';
export { playerMenuItems } from './playerMenu';
export { fileMenuItems, moreMenuItems, queueItemMenuItems, speedMenuItems } from './otherMenus';
export { RATES } from './entries';
export { copyFilePath, copyText, openFileWithDefault, revealFile } from './fileActions';
