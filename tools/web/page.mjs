// A page as the build serves it: the source without the lines that are
// only a script comment (those whose text starts with //), which the
// reader of the source wants and the wire does not (about a sixth of the
// mesh page's compressed weight). Everything else is as written.
//   node tools/web/page.mjs SOURCE.html TARGET.html
import { readFileSync, writeFileSync } from 'node:fs';

const [source, target] = process.argv.slice(2);
if (!source || !target) {
  console.error('usage: node tools/web/page.mjs SOURCE.html TARGET.html');
  process.exit(2);
}
const lines = readFileSync(source, 'utf8').split('\n');
writeFileSync(target, lines.filter((line) => !/^\s*\/\//.test(line)).join('\n'));
