! Driver for the sample statistics: fills a sample with a known
! pattern and prints its summary.  Compile with -DSTATS_TRACE to see
! every sample value as well.
#define NSAMPLE 11

PROGRAM Stats
  USE Stats_Api
  IMPLICIT NONE
  REAL(WP) :: X(NSAMPLE)
  INTEGER :: I

  CALL Fill_Sample(X)
#ifdef STATS_TRACE
  DO I = 1, SIZE(X)
    PRINT '(I4, F10.4)', I, X(I)
  END DO
#else
  I = 0
#endif
  Call Summarize(X, 'raw')
  IF (Mean(X) /= 0) CALL Scale_Sample(X, 1 / Mean(X))
  call summarize(x, 'scaled')

CONTAINS

  Subroutine Fill_Sample(Y)
    Real(WP), Intent(Out) :: Y(:)
    Integer :: K
    Do K = 1, Size(Y)
      Y(K) = Modulo(7 * K, 13) + 0.25_WP * K
    End Do
  End Subroutine Fill_Sample

  SUBROUTINE SCALE_SAMPLE(Y, FACTOR)
    REAL(WP), INTENT(INOUT) :: Y(:)
    REAL(WP), INTENT(IN) :: FACTOR
    Y = Y * FACTOR
  END SUBROUTINE

END PROGRAM Stats
