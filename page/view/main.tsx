import { createRoot } from 'react-dom/client';
import { AppRoot } from './AppRoot';
import { listenForHostNotices } from './hostNotices';

listenForHostNotices(window);
createRoot(document.getElementById('root')!).render(<AppRoot />);
