// placeholder so the test binary links before its first test
