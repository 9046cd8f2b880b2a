// Validates every statement of a JSON array file with the xAPI validator:
// node validate.js FILE; prints each statement's warnings, exits 1 when any.
const fs = require('fs');
const validate = require('xapi-validation').default;
const statements = JSON.parse(fs.readFileSync(process.argv[2], 'utf8'));
let bad = 0;
for (const statement of statements) {
  const warnings = validate(statement);
  if (warnings.length > 0) {
    bad++;
    console.log(statement.id + ': ' + warnings.map((w) => w.path.join('.') + ' ' + w.name).join('; '));
  }
}
console.log(statements.length + ' statements, ' + bad + ' invalid');
process.exit(bad > 0 ? 1 : 0);
