import { afterEach, describe, expect, it } from 'vitest';
import { installFakeHost } from '../../test/fakeHost';
import { mkvFacts, videoFile } from '../../test/fixtures';
import { engine } from '../engine/engine';
import { forgetFacts, factsFor } from '../facts/facts';
import { applyLanguage } from '../i18n';
import type { MediaFacts } from '../shell';
import { perVideoReset, useStore } from '../store';
import { unplayableSound } from './sound';

const facts = (...audio: string[]): MediaFacts =>
  mkvFacts([
    { index: 0, kind: 'video', codec: 'h264' },
    ...audio.map((codec, i) => ({ index: i + 1, kind: 'audio' as const, codec })),
  ]);

describe('sound that cannot be heard', () => {
  it.each([
    ['no decoder for the only stream', facts('dts'), 0, 'DTS'],
    ['none for either of two', facts('truehd', 'eac3'), 0, 'Dolby TrueHD, E-AC-3'],
    ['two streams of one codec name it once', facts('dts', 'dts'), 0, 'DTS'],
    ['raw samples by their family', facts('pcm_s24le'), 0, 'PCM'],
    ['an unknown codec as the prober spells it', facts('cook'), 0, 'COOK'],
    ['one of two plays', facts('dts', 'ac3'), 1, null],
    ['a silent file', facts(), 0, null],
    ['an engine without a track list tells nothing', facts('dts'), null, null],
    ['facts not known', null, 0, null],
  ])('%s', (_, f, engineTracks, expected) => {
    expect(unplayableSound(f, engineTracks)).toBe(expected);
  });
});

describe('the toast when a video’s sound cannot be played', () => {
  afterEach(() => engine.attach(null));

  it.each([
    [
      'the engine lists none of its tracks',
      0,
      ['This video’s sound (DTS) can’t be played here, so it plays without sound'],
    ],
    ['the engine plays one', 1, []],
  ])('%s', async (_, listed, toasts) => {
    applyLanguage('en');
    forgetFacts();
    installFakeHost({ find_subtitles: () => [], media_facts: () => facts('dts') });
    const el = document.createElement('video');
    Object.defineProperty(el, 'audioTracks', {
      value: Array.from({ length: listed }, () => ({ language: '', label: '', enabled: true })),
    });
    engine.attach(el);
    useStore.setState({
      queue: [videoFile('/v/Film.mkv')],
      index: 0,
      progress: {},
      toast: null,
      ...perVideoReset(),
    });
    await factsFor('/v/Film.mkv');
    const shown: string[] = [];
    const stop = useStore.subscribe((s, prev) => {
      if (s.toast && s.toast !== prev.toast) shown.push(s.toast.text);
    });
    // Metadata, the facts and a late track each settle the tracks again: said once.
    for (let i = 0; i < 3; i++) useStore.getState().embeddedTracksLoaded();
    stop();
    expect(shown).toEqual(toasts);
  });
});
