// The vector arithmetic every lane kernel uses, written once per lane set. Included inside a lane set's
// namespace, under that set's target options; TORVANE_LANE_SET picks the set (1 SSE2, 2 AVX, 3 AVX-512).
// No include guard: each lane set of a file includes it once.

struct BasicOps
{
#if TORVANE_LANE_SET == 1
    using Vec = __m128;
    // Floats per vector: a kernel steps its loop by this and its arrays must hold whole groups of
    // it.
    static constexpr int size = 4;

    static Vec add (Vec a, Vec b) noexcept
    {
        return _mm_add_ps (a, b);
    }
    static Vec sub (Vec a, Vec b) noexcept
    {
        return _mm_sub_ps (a, b);
    }
    static Vec mul (Vec a, Vec b) noexcept
    {
        return _mm_mul_ps (a, b);
    }
    // A full division with no guard for zero: a nonzero lane divided by 0 gives infinity, and 0 /
    // 0 gives NaN.
    static Vec div (Vec a, Vec b) noexcept
    {
        return _mm_div_ps (a, b);
    }
    static Vec splat (float x) noexcept
    {
        return _mm_set1_ps (x);
    }
    static Vec zero() noexcept
    {
        return _mm_setzero_ps();
    }
    // The address must be a multiple of 16 bytes; an unaligned one can fault. The same holds for
    // store.
    static Vec load (const float* aligned) noexcept
    {
        return _mm_load_ps (aligned);
    }
    static void store (float* aligned, Vec v) noexcept
    {
        _mm_store_ps (aligned, v);
    }
    // Gives a mask, not a number: all bits set in a lane where a > b, all clear where it is not,
    // including where either is NaN.
    static Vec greater (Vec a, Vec b) noexcept
    {
        return _mm_cmpgt_ps (a, b);
    }
    // Takes a where the mask is set and b elsewhere, by bits, so each mask lane must be all ones
    // or all zeros, as greater makes it. With a = (1, 5, 3, 2) and b = (4, 4, 3, 0), select
    // (greater (a, b), a, b) gives (4, 5, 3, 2).
    static Vec select (Vec mask, Vec a, Vec b) noexcept
    {
        return _mm_or_ps (_mm_and_ps (mask, a), _mm_andnot_ps (mask, b));
    }
#elif TORVANE_LANE_SET == 2
    using Vec = __m256;
    static constexpr int size = 8;

    static Vec add (Vec a, Vec b) noexcept
    {
        return _mm256_add_ps (a, b);
    }
    static Vec sub (Vec a, Vec b) noexcept
    {
        return _mm256_sub_ps (a, b);
    }
    static Vec mul (Vec a, Vec b) noexcept
    {
        return _mm256_mul_ps (a, b);
    }
    static Vec div (Vec a, Vec b) noexcept
    {
        return _mm256_div_ps (a, b);
    }
    static Vec splat (float x) noexcept
    {
        return _mm256_set1_ps (x);
    }
    static Vec zero() noexcept
    {
        return _mm256_setzero_ps();
    }
    // Needs 32-byte alignment here, as does store, so a buffer aligned for the 4-lane set may not
    // do.
    static Vec load (const float* aligned) noexcept
    {
        return _mm256_load_ps (aligned);
    }
    static void store (float* aligned, Vec v) noexcept
    {
        _mm256_store_ps (aligned, v);
    }
    static Vec greater (Vec a, Vec b) noexcept
    {
        // The ordered, quiet predicate makes a NaN lane compare false, matching the 4-lane result.
        return _mm256_cmp_ps (a, b, _CMP_GT_OQ);
    }
    // Not blendv: GCC takes that apart lane by lane here.
    static Vec select (Vec mask, Vec a, Vec b) noexcept
    {
        return _mm256_or_ps (_mm256_and_ps (mask, a), _mm256_andnot_ps (mask, b));
    }
#elif TORVANE_LANE_SET == 3
    using Vec = __m512;
    // This set has no greater or select: AVX-512 compares into a mask register, not a vector, so a
    // kernel using them does not build here.
    static constexpr int size = 16;

    static Vec add (Vec a, Vec b) noexcept
    {
        return _mm512_add_ps (a, b);
    }
    static Vec sub (Vec a, Vec b) noexcept
    {
        return _mm512_sub_ps (a, b);
    }
    static Vec mul (Vec a, Vec b) noexcept
    {
        return _mm512_mul_ps (a, b);
    }
    static Vec div (Vec a, Vec b) noexcept
    {
        return _mm512_div_ps (a, b);
    }
    static Vec splat (float x) noexcept
    {
        return _mm512_set1_ps (x);
    }
    static Vec zero() noexcept
    {
        return _mm512_setzero_ps();
    }
    // Load and store need 64-byte alignment in this set.
    static Vec load (const float* aligned) noexcept
    {
        return _mm512_load_ps (aligned);
    }
    static void store (float* aligned, Vec v) noexcept
    {
        _mm512_store_ps (aligned, v);
    }
#else
    #error "TORVANE_LANE_SET must be 1, 2 or 3"
#endif
};

#undef TORVANE_LANE_SET
