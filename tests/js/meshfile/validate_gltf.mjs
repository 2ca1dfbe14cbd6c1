// The Khronos glTF-Validator over glTF files: prints one JSON line per file
// with its counts of errors, warnings, infos and hints and every message.
// Self-contained files only: an external resource is refused, so a file
// that needed one shows an error.
//
//   node validate_gltf.mjs FILE...
import { readFile } from "node:fs/promises";
import validator from "gltf-validator";

for (const file of process.argv.slice(2)) {
    const bytes = new Uint8Array(await readFile(file));
    const report = await validator.validateBytes(bytes, {
        uri: file,
        maxIssues: 0,
        externalResourceFunction: (uri) => Promise.reject(`external resource ${uri}`),
    });
    const issues = report.issues;
    console.log(JSON.stringify({
        file,
        errors: issues.numErrors,
        warnings: issues.numWarnings,
        infos: issues.numInfos,
        hints: issues.numHints,
        messages: issues.messages.map((m) => `${m.severity} ${m.code} ${m.pointer ?? ""}: ${m.message}`),
        info: report.info,
    }));
}
