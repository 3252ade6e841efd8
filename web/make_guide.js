// make_guide.js - the user's guide for the site: README.md as one HTML page (with marked),
// its pictures in docs/ beside it as in the source tree.
//   node make_guide.js README.md OUT.html      (NODE_PATH names the npm modules of tests/web)
'use strict';

const fs = require('fs');
const { marked } = require('marked');

const [source, target] = process.argv.slice(2);
const body = marked.parse(fs.readFileSync(source, 'utf8'));
const page = `<!DOCTYPE html>
<html lang="en">
<head>
<meta charset="utf-8">
<meta name="viewport" content="width=device-width, initial-scale=1">
<title>VELMORAN 3.0 - user's guide</title>
<style>
body { max-width: 54rem; margin: 1rem auto; padding: 0 1rem; font: 16px/1.5 sans-serif; }
img { max-width: 100%; image-rendering: pixelated; }
pre, code { background: #f4f4f4; }
pre { padding: .5rem; overflow-x: auto; }
table { border-collapse: collapse; }
td, th { border: 1px solid #ccc; padding: .2rem .4rem; vertical-align: top; }
</style>
</head>
<body>
<p><a href="index.html">Back to the programs</a></p>
${body}
</body>
</html>
`;
fs.writeFileSync(target, page);
