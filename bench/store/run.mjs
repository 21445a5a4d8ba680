// Runs the store benchmark: node bench/store/run.mjs [sizes...]
import { withTsModule } from '../importTs.mjs';

const sizes = process.argv.slice(2).map(Number).filter((n) => n > 0);
await withTsModule('/bench/store/storeBench.ts', ({ main }) => main(sizes.length ? sizes : undefined));
