// The backup write of a large plan, page and host:
//   DISPLAY=:N DAYLOFT_BUILD_DIR=build node bench/host/backupWrite.mjs [blocks] [samples]
import { withTsModule } from '../importTs.mjs';

const [blocks, samples] = process.argv.slice(2).map(Number);
await withTsModule('/bench/host/backupWrite.ts', ({ main }) => main(blocks || undefined, samples || undefined));
