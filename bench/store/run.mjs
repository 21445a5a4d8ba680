// Runs the store benchmark:
//   node bench/store/run.mjs [sizes...]            in Node, against in-memory storage
//   node bench/store/run.mjs --webkit [sizes...]   in the app's WebKit (needs a display
//                                                  and the automation build; DAYLOFT_BUILD_DIR)
import { withTsModule } from '../importTs.mjs';

const webkit = process.argv.includes('--webkit');
const sizes = process.argv.slice(2).map(Number).filter((n) => n > 0);
const script = webkit ? '/bench/store/webkit.ts' : '/bench/store/storeBench.ts';
await withTsModule(script, ({ main }) => main(sizes.length ? sizes : undefined));
