// Drag frame pacing in the app's WebKit per hardware-acceleration policy:
//   DISPLAY=:N node bench/host/pacing.mjs [policy...]
import { withTsModule } from '../importTs.mjs';

const policies = process.argv.slice(2);
await withTsModule('/bench/host/dragPacing.ts', ({ main }) => main(policies.length ? policies : undefined));
