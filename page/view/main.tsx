import { createRoot } from 'react-dom/client';
import { AppRoot } from './AppRoot';

// The document may hold a picture of the planner drawn at build time; the
// application draws afresh in its place, in the same task, so that no frame
// shows the root empty.
const root = document.getElementById('root')!;
root.replaceChildren();
root.removeAttribute('inert');
createRoot(root).render(<AppRoot />);
