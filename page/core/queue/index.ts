export {
  MEDIA_KEY_SEEK,
  SLEEP_CHECK_MS,
  saveAndClose,
  saveBeforeUnload,
  useFlowServices,
} from './services';
export { naturalCompare, shuffledCopy, sortByFolderThenName, sortByName } from './order';
export { VIDEO_EXTENSIONS, isVideoPath, screenshotFileName } from './text';
export { currentItem } from './select';
