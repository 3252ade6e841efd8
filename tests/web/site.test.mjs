// site.test.mjs - the size of the site that a host serves (build-web/site): one module for the
// four programs, and without the guide's pictures at most 1.2 MiB, 512 KiB compressed (gzip -9).
//   node --test tests/web/site.test.mjs      (needs build-web/site: bash tools/web.sh build)
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { site_size } from './browser.mjs';

test('one module for the four programs, the site within 1.2 MiB and 512 KiB gzip', (t) => {
  const { files, raw, gz } = site_size({ pictures: false });
  assert.deepEqual(files.filter((f) => f.endsWith('.wasm')), ['vlm.wasm']);
  assert.deepEqual(files.filter((f) => /^vlm\d*\.js$/.test(f)), ['vlm.js']);
  t.diagnostic(`${files.length} files: ${(raw / 1024).toFixed(0)} KiB, gzip -9 ${(gz / 1024).toFixed(0)} KiB`);
  assert.ok(raw <= 1.2 * 1024 * 1024, `${raw} bytes`);
  assert.ok(gz <= 512 * 1024, `${gz} bytes compressed`);
});
