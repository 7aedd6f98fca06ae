// The library's actions live with the rest of the library code.
export { createLibrarySlice } from '../library/slice';
export type { LibrarySlice } from '../library/slice';
