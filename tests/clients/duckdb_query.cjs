// Runs one SQL query with DuckDB and prints its rows as JSON (DOUBLE as JSON
// numbers, which read back as the same doubles; NULL as null).
//   NODE_PATH=.../node_modules node duckdb_query.cjs "SELECT ..."
const { DuckDBInstance } = require("@duckdb/node-api");

(async () => {
  const instance = await DuckDBInstance.create(":memory:");
  const connection = await instance.connect();
  const reader = await connection.runAndReadAll(process.argv[2]);
  process.stdout.write(JSON.stringify({ columns: reader.columnNames(), rows: reader.getRowsJson() }));
})().catch((error) => {
  console.error(error);
  process.exit(1);
});
