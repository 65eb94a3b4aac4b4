// Keeps the window library non-empty while its backend is being written.
