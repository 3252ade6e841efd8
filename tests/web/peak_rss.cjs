// peak_rss.cjs - loaded into a Node process of the tests (node --require, through NODE_OPTIONS):
// at the exit, the process's peak resident memory in kilobytes goes into the file named by
// VLM_PEAK_RSS_FILE.
'use strict';
process.on('exit', () => {
  require('fs').writeFileSync(process.env.VLM_PEAK_RSS_FILE, String(process.resourceUsage().maxRSS));
});
