import { act, fireEvent, render, screen } from '@testing-library/react';
import { useState } from 'react';
import { pathKey } from '../../core/paths';
import { resetStore, useStore } from '../../core/store';
import {
  Chip,
  DialogFrame,
  Icon,
  SegmentedButtons,
  Slider,
  Switch,
  VideoThumb,
  ViewToggle,
  sliderPercent,
} from '.';

describe('Slider', () => {
  it.each([
    [50, 0, 100, 50],
    [3, 2, 6, 25],
    [150, 0, 100, 100],
    [5, 5, 5, 0],
    [5, 10, 0, 0],
    [NaN, 0, 100, 0],
  ])('value %s in [%s, %s] fills %s %%', (value, min, max, pct) => {
    expect(sliderPercent(value, min, max)).toBe(pct);
  });

  it('paints an empty track when max is not above min', () => {
    render(<Slider value={7} min={10} max={10} onChange={() => {}} label="Speed" />);
    expect(screen.getByRole('slider', { name: 'Speed' }).style.getPropertyValue('--pct')).toBe(
      '0%',
    );
  });

  it('reports numbers while moving and commits on release', () => {
    const onChange = vi.fn();
    const onCommit = vi.fn();
    function Harness() {
      const [v, setV] = useState(20);
      return (
        <Slider
          value={v}
          step={0.5}
          onChange={(n) => {
            onChange(n);
            setV(n);
          }}
          onCommit={onCommit}
          label="Volume"
        />
      );
    }
    render(<Harness />);
    const input = screen.getByRole('slider');
    fireEvent.pointerDown(input);
    fireEvent.change(input, { target: { value: '42.5' } });
    expect(onChange).toHaveBeenLastCalledWith(42.5);
    expect(input.style.getPropertyValue('--pct')).toBe('42.5%');
    expect(onCommit).not.toHaveBeenCalled();
    // The drag ends outside the input.
    fireEvent.pointerUp(window);
    expect(onCommit).toHaveBeenCalledExactlyOnceWith(42.5);

    fireEvent.keyUp(input, { key: 'Tab' });
    expect(onCommit).toHaveBeenCalledTimes(1);
    fireEvent.keyUp(input, { key: 'ArrowRight' });
    expect(onCommit).toHaveBeenCalledTimes(2);
  });
});

describe('DialogFrame', () => {
  it('closes on a press on the scrim, not on a press that starts on the card', () => {
    const onClose = vi.fn();
    render(
      <DialogFrame title="Title" onClose={onClose}>
        <p>Body</p>
      </DialogFrame>,
    );
    const card = screen.getByRole('dialog', { name: 'Title' });
    const scrim = screen.getByTestId('dialog-scrim');

    fireEvent.mouseDown(screen.getByText('Body'));
    fireEvent.mouseUp(scrim);
    fireEvent.click(scrim);
    fireEvent.mouseDown(card);
    expect(onClose).not.toHaveBeenCalled();

    fireEvent.mouseDown(scrim);
    expect(onClose).toHaveBeenCalledTimes(1);
  });

  it('Escape closes the topmost frame only', () => {
    function Stack() {
      const [open, setOpen] = useState(['outer', 'inner']);
      return (
        <>
          {open.map((name) => (
            <DialogFrame
              key={name}
              title={name}
              onClose={() => setOpen((o) => o.filter((n) => n !== name))}
            />
          ))}
        </>
      );
    }
    render(<Stack />);
    fireEvent.keyDown(document.body, { key: 'Escape' });
    expect(screen.queryByRole('dialog', { name: 'inner' })).toBeNull();
    expect(screen.getByRole('dialog', { name: 'outer' })).toBeInTheDocument();
    fireEvent.keyDown(window, { key: 'Enter' });
    expect(screen.getByRole('dialog', { name: 'outer' })).toBeInTheDocument();
    fireEvent.keyDown(window, { key: 'Escape' });
    expect(screen.queryByRole('dialog')).toBeNull();
  });

  it('makes its body a tab stop only while the body overflows', () => {
    let tall = true;
    vi.spyOn(HTMLElement.prototype, 'scrollHeight', 'get').mockImplementation(() =>
      tall ? 900 : 200,
    );
    vi.spyOn(HTMLElement.prototype, 'clientHeight', 'get').mockImplementation(() => 300);
    const watchers: (() => void)[] = [];
    vi.stubGlobal(
      'ResizeObserver',
      class {
        constructor(cb: () => void) {
          watchers.push(cb);
        }
        observe() {}
        disconnect() {}
      },
    );
    try {
      render(
        <DialogFrame title="Keys" onClose={() => {}}>
          <p>A long text</p>
        </DialogFrame>,
      );
      const body = screen.getByTestId('dialog-body');
      expect(body.tabIndex).toBe(0);
      // The window grows until everything fits.
      tall = false;
      act(() => watchers.forEach((w) => w()));
      expect(body.hasAttribute('tabindex')).toBe(false);
    } finally {
      vi.unstubAllGlobals();
      vi.restoreAllMocks();
    }
  });

  it('leaves an Escape that something above it already handled', () => {
    const onClose = vi.fn();
    render(<DialogFrame title="T" onClose={onClose} />);
    const taken = new KeyboardEvent('keydown', { key: 'Escape', cancelable: true });
    taken.preventDefault();
    window.dispatchEvent(taken);
    expect(onClose).not.toHaveBeenCalled();
  });
});

describe('VideoThumb', () => {
  const path = '/videos/Clip.mp4';
  const key = pathKey(path);
  let requestThumb: ReturnType<typeof vi.fn>;

  beforeEach(() => {
    resetStore();
    requestThumb = vi.fn();
    useStore.setState({ requestThumb });
  });

  it('asks for a capture and shimmers while the entry is missing or stale', () => {
    useStore.setState({ thumbs: { [key]: { thumb: '/t/a.jpg', dur: 12, sig: '999:1' } } });
    render(<VideoThumb path={path} size={999} />);
    expect(screen.getByTestId('thumb-skeleton')).toBeInTheDocument();
    expect(requestThumb).toHaveBeenCalledWith(path, 999);
  });

  it('keeps the shimmer of a tile not seen yet still, and starts it once the tile is seen', () => {
    let report: ((entries: { isIntersecting: boolean }[]) => void) | undefined;
    class FakeObserver {
      constructor(cb: (entries: { isIntersecting: boolean }[]) => void) {
        report = cb;
      }
      observe() {}
      disconnect() {}
    }
    vi.stubGlobal('IntersectionObserver', FakeObserver);
    try {
      render(<VideoThumb path={path} size={999} />);
      expect(screen.getByTestId('thumb-skeleton').style.animationPlayState).toBe('paused');
      expect(requestThumb).not.toHaveBeenCalled();
      act(() => report!([{ isIntersecting: true }]));
      expect(screen.getByTestId('thumb-skeleton').style.animationPlayState).toBe('');
      expect(requestThumb).toHaveBeenCalledWith(path, 999);
    } finally {
      vi.unstubAllGlobals();
    }
  });

  it('shows a current image, and after a failed load drops it and asks again', () => {
    useStore.setState({ thumbs: { [key]: { thumb: '/t/a b.jpg', dur: 75, sig: '999:2' } } });
    const { container } = render(<VideoThumb path={path} size={999} pct={30} />);
    const img = container.querySelector('img')!;
    expect(img.getAttribute('src')).toBe('orvena-file://localhost/t/a%20b.jpg');
    expect(screen.queryByTestId('thumb-skeleton')).toBeNull();
    expect(screen.getByText('1:15')).toBeInTheDocument();
    expect(requestThumb).not.toHaveBeenCalled();

    act(() => {
      fireEvent.error(img);
    });
    expect(useStore.getState().thumbs[key]).toBeUndefined();
    expect(screen.getByTestId('thumb-skeleton')).toBeInTheDocument();
    expect(container.querySelector('img')).toBeNull();
    expect(requestThumb).toHaveBeenCalledWith(path, 999);
  });

  it('shows the film icon for a current entry without an image, and the fallback duration', () => {
    useStore.setState({ thumbs: { [key]: { thumb: '', dur: 0, sig: '5:2' } } });
    const { container } = render(<VideoThumb path={path} size={5} fallbackDur={3723} playing />);
    expect(container.querySelector('[data-icon="movie"]')).not.toBeNull();
    expect(screen.getByText('1:02:03')).toBeInTheDocument();
    expect(screen.getByTestId('thumb-playing').children).toHaveLength(3);
  });

  it('hides the duration badge when nothing is known', () => {
    useStore.setState({ thumbs: { [key]: { thumb: '', dur: 0, sig: '5:2' } } });
    const { container } = render(<VideoThumb path={path} size={5} />);
    expect(container.textContent).toBe('');
  });
});

it('Switch exposes its state and asks for the opposite', () => {
  const onChange = vi.fn();
  render(<Switch checked={false} onChange={onChange} label="Shuffle" />);
  const sw = screen.getByRole('switch', { name: 'Shuffle' });
  expect(sw).toHaveAttribute('aria-checked', 'false');
  fireEvent.click(sw);
  expect(onChange).toHaveBeenCalledWith(true);
});

it('ViewToggle names its segments and reports the choice', () => {
  const onChange = vi.fn();
  render(<ViewToggle value="grid" onChange={onChange} />);
  expect(screen.getByRole('group', { name: 'View' })).toBeInTheDocument();
  expect(screen.getByRole('button', { name: 'Grid view' })).toHaveAttribute('aria-pressed', 'true');
  fireEvent.click(screen.getByRole('button', { name: 'List view' }));
  expect(onChange).toHaveBeenCalledWith('list');
});

it('SegmentedButtons is a named group whose selected segment is pressed', () => {
  const onChange = vi.fn();
  render(
    <SegmentedButtons
      label="Seek step"
      value={10}
      options={[5, 10].map((n) => ({ value: n, label: `${n} s` }))}
      onChange={onChange}
    />,
  );
  const group = screen.getByRole('group', { name: 'Seek step' });
  expect(
    Array.from(group.querySelectorAll('button')).map((b) => b.getAttribute('aria-pressed')),
  ).toEqual(['false', 'true']);
  fireEvent.click(screen.getByRole('button', { name: '5 s' }));
  expect(onChange).toHaveBeenCalledWith(5);
});

it('only a chip with a selected state is a toggle', () => {
  render(
    <>
      <Chip>Rotate</Chip>
      <Chip selected={false}>Flip</Chip>
      <Chip selected>Mirror</Chip>
    </>,
  );
  expect(
    ['Rotate', 'Flip', 'Mirror'].map((name) =>
      screen.getByRole('button', { name }).getAttribute('aria-pressed'),
    ),
  ).toEqual([null, 'false', 'true']);
});

it('Icon fills only solid drawings and thickens small strokes', () => {
  const { container } = render(
    <>
      <Icon name="play_arrow" fill size={18} />
      <Icon name="movie" fill />
      <Icon name="no_such_icon" />
    </>,
  );
  const [play, movie] = Array.from(container.querySelectorAll('svg'));
  expect(container.querySelectorAll('svg')).toHaveLength(2);
  expect(play.getAttribute('fill')).toBe('currentColor');
  expect(play.getAttribute('stroke-width')).toBe('2.2');
  expect(play.getAttribute('aria-hidden')).toBe('true');
  expect(movie.getAttribute('fill')).toBe('none');
  expect(movie.getAttribute('stroke-width')).toBe('2');
});
