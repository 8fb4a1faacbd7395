*     STATS: the mean of A(1:N); its ENTRY SPREAD also the spread.
*     Both ways in run the one body.
      SUBROUTINE STATS( A, N, AMEAN, ASPRD )
      INTEGER N
      REAL A( N ), AMEAN, ASPRD
      LOGICAL BOTH
      BOTH = .FALSE.
      GO TO 10
      ENTRY SPREAD( A, N, AMEAN, ASPRD )
      BOTH = .TRUE.
   10 CALL MEAN( A, N, AMEAN )
      IF( BOTH ) CALL SPRD( A, N, AMEAN, ASPRD )
      END
      SUBROUTINE MEAN( A, N, AMEAN )
      INTEGER N
      REAL A( N ), AMEAN
      AMEAN = SUM( A ) / N
      END
      SUBROUTINE SPRD( A, N, AMEAN, ASPRD )
      INTEGER N
      REAL A( N ), AMEAN, ASPRD
      ASPRD = SQRT( SUM( ( A - AMEAN )**2 ) / N )
      END
