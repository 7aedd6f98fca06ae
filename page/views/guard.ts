// Imported first by the entry module, so the handlers are in place before any
// other module is evaluated: a page that throws while loading still shows.
import { installReadyGuards } from './readySignal';

installReadyGuards();
