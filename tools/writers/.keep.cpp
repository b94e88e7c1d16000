// Keeps the writer library non-empty before any writer exists.
