// Prints the empty planner as a document without script (see document.ts):
//   DAYLOFT_BUILD_DIR=/path/to/build node bench/host/document.mjs > planner.html
import { withTsModule } from '../importTs.mjs';

await withTsModule('/bench/host/document.ts', ({ main }) => main());
