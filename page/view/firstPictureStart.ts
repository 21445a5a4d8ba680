import { prepareFirstPicture } from './firstPicture';

// Runs inline, straight after the picture in the document.
prepareFirstPicture(document.getElementById('root')!, {
  pathname: location.pathname,
  storage: () => localStorage,
  now: new Date(),
});
