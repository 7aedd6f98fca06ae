// Numbers of the thumbnail queue and its cache. The host makes the pictures.

/** Thumbnails made at once; the host keeps as many media helpers. */
export const MAX_CAPTURES = 2;

/** Signature an entry must carry to be current for a file of `size` bytes. */
export const thumbSignature = (size: number) => `${size}:2`;

/** Store key of a thumbnail: the file changes key when its size changes. */
export const thumbStoreKey = (key: string, size: number) => `${key}|${size}`;
