*     SORTER: orders A(1:N) by the dummy function SELECT, then prints
*     it. SELECT is declared in an interface block.
      SUBROUTINE SORTER( SELECT, N, A )
      INTEGER N
      REAL A( N )
      INTERFACE
         LOGICAL FUNCTION SELECT( X, Y )
            REAL X, Y
         END FUNCTION
      END INTERFACE
      INTEGER I, J
      DO 20 I = 1, N - 1
         DO 10 J = I + 1, N
            IF( SELECT( A( J ), A( I ) ) ) CALL SWAP( A, I, J )
   10    CONTINUE
   20 CONTINUE
      CALL
     $     PRINTA( A, N )
      END
