// TORIN_ALWAYS_INLINE: a function of a few instructions that a hot loop
// keeps inside itself rather than calls, whatever the compiler's own
// weighing of its callers says. TORIN_NEVER_INLINE: the rare branch of a
// hot function, kept out of it so that its common case saves no registers.
#ifndef TORIN_LOG_PLATFORM_ALWAYS_INLINE_H
#define TORIN_LOG_PLATFORM_ALWAYS_INLINE_H

// Builds without optimization (the sanitizers' Debug builds) inline nothing.
#if defined(__GNUC__) && defined(__OPTIMIZE__)
#define TORIN_ALWAYS_INLINE inline __attribute__((always_inline))
#define TORIN_NEVER_INLINE __attribute__((noinline))
#else
#define TORIN_ALWAYS_INLINE inline
#define TORIN_NEVER_INLINE
#endif

#endif
