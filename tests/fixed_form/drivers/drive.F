*     DRIVE: sorts, prints and summarises a sample; a preprocessed file.
      PROGRAM DRIVE
#include "sizes.h"
      REAL A( NSIZE ), AMEAN, ASPRD, R, S
      LOGICAL BEFORE
      EXTERNAL BEFORE
      REAL CIRCLEAREA, SPHEREVOL
      INTEGER I
      DO 10 I = 1, NSIZE
         A( I ) = MOD( 7*I, NSIZE )
   10 CONTINUE
#ifdef QUICK
      CALL QSORT( A, 1, NSIZE )
#else
      CALL SORTER( BEFORE, NSIZE, A )
#endif
      CALL SPREAD( A, NSIZE, AMEAN, ASPRD )
      R = CIRCLEAREA( AMEAN ) + SPHEREVOL(
#if NSIZE > 4
     $    ASPRD )
#else
     $    AMEAN )
#endif
      S = R
      CALL SHOW( S, 0 )
      END
      LOGICAL FUNCTION BEFORE( X, Y )
      REAL X, Y
      BEFORE = X.LT.Y
      END
      SUBROUTINE SHOW( X, I )
      REAL X
      INTEGER I
      WRITE( *, '(I4, F10.3)' ) I, X
      END
