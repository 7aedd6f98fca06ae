// The page's entry module. The guard comes first so that its error handlers
// are in place before any other module is evaluated.
import '../views/guard';
import './fonts.css';
import '../views/styles.css';
import { startPage } from '../views/boot';
import { App } from '../views/shell/App';
import { mark } from '../core/trace';

mark('page boot');
const container = document.getElementById('root');
if (!container) throw new Error('missing #root');
startPage(container, App);
