// Profiles the page's first render in Chromium without JIT (see firstRender.ts):
//   DAYLOFT_BUILD_DIR=build [DAYLOFT_PROFILE_DIST=dir] node bench/host/firstRender.mjs [opens]
import { withTsModule } from '../importTs.mjs';

await withTsModule('/bench/host/firstRender.ts', ({ main }) => main());
