#include "CompressorEngine.h"

// Placeholder bodies: replaced by the engine's implementation.
CompressorEngine::CompressorEngine() {}
CompressorEngine::~CompressorEngine() { delete[] rmsWindow; }
void CompressorEngine::setHighPass (double, double, double) {}
void CompressorEngine::setLowPass (double, double, double) {}
void CompressorEngine::processSample (double, double, double, double, double*, double*, double,
                                      double, double, double, double, double, double, double,
                                      double, double, double, bool, bool, bool, bool, bool) {}
void CompressorEngine::reset() {}
double CompressorEngine::processBiquad (double x, int, int) { return x; }
void CompressorEngine::computeGain (int, double, double, double, double, double*, double*, double,
                                    double, double, double, double, double, double, bool) {}
void CompressorEngine::releaseRmsBuffer() {}
void CompressorEngine::clearRmsBuffer() {}
