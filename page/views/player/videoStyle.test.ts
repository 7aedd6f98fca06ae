import { describe, expect, it } from 'vitest';
import { DEFAULT_ADJUST } from '../../core/document/defaults';
import { videoStyle } from './videoStyle';

describe('videoStyle with the page’s own turn', () => {
  const user = { ...DEFAULT_ADJUST, rotate: 90, flipH: true };

  it('leaves a picture the engine turned alone', () => {
    expect(videoStyle(DEFAULT_ADJUST)).toEqual({ objectFit: 'contain' });
    expect(videoStyle(user, 0).transform).toBe('translate(0px, 0px) rotate(90deg) scale(-1, 1)');
  });

  it('turns the picture upright before the user’s rotation and flips', () => {
    // Transform functions apply right to left: the file's turn comes first.
    expect(videoStyle(user, 180)).toEqual({
      objectFit: 'contain',
      transform: 'translate(0px, 0px) rotate(90deg) scale(-1, 1) rotate(180deg)',
    });
  });

  it('lays a quarter-turned picture out in a box on its side, centred', () => {
    expect(videoStyle({ ...DEFAULT_ADJUST, fit: 'cover' }, 270)).toEqual({
      objectFit: 'cover',
      position: 'absolute',
      left: '50%',
      top: '50%',
      width: '100cqh',
      height: '100cqw',
      transform: 'translate(-50%, -50%) rotate(270deg)',
    });
  });
});
