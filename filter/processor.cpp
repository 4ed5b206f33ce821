#include "processor.hpp"

const char* vector_version_name(vector_version version) {
    switch (version) {
    case vector_version::portable:
        return "portable";
    case vector_version::sse2:
        return "sse2";
    case vector_version::avx2:
        return "avx2";
    }
    return "unknown";
}

bool vector_version_available(vector_version version) {
    switch (version) {
    case vector_version::portable:
        return true;
    case vector_version::sse2:
#ifdef REPORT_FILTER_SSE2
        return true;
#else
        return false;
#endif
    case vector_version::avx2:
#if defined(REPORT_FILTER_SSE2) && defined(REPORT_FILTER_AVX2)
        return processor_runs_avx2();
#else
        return false;
#endif
    }
    return false;
}

vector_version best_vector_version() {
    // Asked once: every read and every kept piece of a report uses it.
    static const vector_version best = [] {
        vector_version found = vector_version::portable;
        for (vector_version version : every_vector_version)
            if (vector_version_available(version))
                found = version;
        return found;
    }();
    return best;
}
