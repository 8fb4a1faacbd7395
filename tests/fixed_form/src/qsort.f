*     QSORT: sorts A(LO:HI) in place, calling itself on both halves.
      RECURSIVE SUBROUTINE QSORT( A, LO, HI )
      INTEGER LO, HI
      REAL A( * )
      INTEGER I, LAST
      IF( LO.GE.HI ) RETURN
      LAST = LO
      DO 10 I = LO + 1, HI
         IF( A( I ).LT.A( LO ) ) THEN
            LAST = LAST + 1
            CALL SWAP( A, LAST, I )
         END IF
   10 CONTINUE
      CALL SWAP( A, LO, LAST )
      CALL QSORT( A, LO, LAST - 1 )
      CALL QSORT( A, LAST + 1, HI )
      END
