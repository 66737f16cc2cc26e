'use strict';
// The builder's panel's command line in a worker of its own, with a module
// of its own (dualreflex.js), so that the page, its screen and its typing
// go on while a long command computes, and the panel can stop one by ending
// this worker. A message { args, files, given } runs the command line on the
// argument vector, with the files `given` ({ path: text or bytes }, a text
// as its UTF-8) there to be read (--driver FILE); the reply holds its exit
// status, standard output and error, the files that it wrote of the paths
// `files` ({ path: bytes }), and the size of the module's memory; a command
// that could not run (the module aborted) gets { error } instead, and the
// next a fresh module, rather than no reply at all (a failure in this
// handler is no error event of the worker). WebAssembly memory never
// shrinks: after a command that grew it (a large result), the module is
// dropped, and the next command gets a fresh one (of the same compiled
// code).
importScripts('dualreflex.js');

let program = null;
let startSize = 0;
let compiled = null;
function instantiateWasm(imports, done) {
  (compiled || (compiled = WebAssembly.compileStreaming(fetch('dualreflex.wasm'))))
    .then(code => WebAssembly.instantiate(code, imports).then(instance => done(instance, code)));
  return {};
}

function withText(text, call) {
  const size = program.lengthBytesUTF8(text) + 1;
  const at = program._malloc(size);
  program.stringToUTF8(text, at, size);
  try {
    return call(at);
  } finally {
    program._free(at);
  }
}
function withBytes(bytes, call) {
  const at = program._malloc(Math.max(bytes.length, 1));
  program.HEAPU8.set(bytes, at);
  try {
    return call(at);
  } finally {
    program._free(at);
  }
}
const kept = which => program.HEAPU8.slice(program._dualreflex_kept(which),
  program._dualreflex_kept(which) + program._dualreflex_kept_size(which));

async function run({ args, files, given = {} }) {
  if (!program) {
    program = await createDualreflex({ page: {}, instantiateWasm });
    startSize = program.HEAPU8.length;
  }
  const memory = program.HEAPU8.length;
  for (const [path, file] of Object.entries(given)) {
    withText(path, at => (typeof file === 'string'
      ? withText(file, bytes => program._dualreflex_give_file(at, bytes, program.lengthBytesUTF8(file)))
      : withBytes(file, bytes => program._dualreflex_give_file(at, bytes, file.length))));
  }
  const status = withText(args.map(arg => `${arg}\0`).join(''), at => program._dualreflex_command(at, args.length));
  for (const path of Object.keys(given)) withText(path, at => program._dualreflex_give_file(at, 0, -1));
  const out = kept(0);
  const err = kept(1);
  const written = {};
  for (const path of files) if (withText(path, at => program._dualreflex_take_file(at)) >= 0) written[path] = kept(2);
  if (program.HEAPU8.length > startSize) program = null;
  postMessage({ status, out, err, files: written, memory },
    [out.buffer, err.buffer, ...Object.values(written).map(bytes => bytes.buffer)]);
}

onmessage = ({ data }) => run(data).catch(error => {
  program = null;
  postMessage({ error: String((error && error.message) || error) });
});
