// Replaced as the shell infrastructure grows.
