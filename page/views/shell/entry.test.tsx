// The page's entry module as the program loads it: into a document with its
// root element, against a host that answers like the real one.
import { screen, waitFor } from '@testing-library/react';
import { describe, expect, it } from 'vitest';
import { installFakeHost } from '../../test/fakeHost';

describe('entry module', () => {
  it('paints the backdrop, shows the home screen and tells the host it is ready', async () => {
    (globalThis as { IS_REACT_ACT_ENVIRONMENT?: boolean }).IS_REACT_ACT_ENVIRONMENT = false;
    const host = installFakeHost({ 'shell:set_background': () => null });
    document.body.innerHTML = '<div id="root"></div>';
    await import('../../assets/main');
    expect(await screen.findByTestId('home-screen')).toBeInTheDocument();
    await waitFor(() => expect(host.callsTo('app_ready')).toHaveLength(1));
    const [colour] = host.callsTo('shell:set_background');
    expect(Object.keys(colour ?? {})).toEqual(['red', 'green', 'blue']);
    expect(host.callsTo('load_state')).toHaveLength(1);
  });
});
