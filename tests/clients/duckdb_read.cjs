// Reads a CSV file with DuckDB's read_csv_auto, told nothing about it, and
// prints its column names, their types and its rows as one JSON object
// (DOUBLE as JSON numbers, which read back as the same doubles; BIGINT,
// TIMESTAMP and TIME as DuckDB's texts; NULL as null).
//   NODE_PATH=.../node_modules node duckdb_read.cjs FILE.csv
const { DuckDBInstance } = require("@duckdb/node-api");

(async () => {
  const instance = await DuckDBInstance.create(":memory:");
  const connection = await instance.connect();
  const reader = await connection.runAndReadAll("SELECT * FROM read_csv_auto(?)", [process.argv[2]]);
  process.stdout.write(JSON.stringify({
    columns: reader.columnNames(),
    types: reader.columnTypes().map((t) => t.toString()),
    rows: reader.getRowsJson(),
  }));
})().catch((error) => {
  console.error(error);
  process.exit(1);
});
