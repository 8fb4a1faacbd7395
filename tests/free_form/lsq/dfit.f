*     SUBROUTINE DFIT( M, N, T, Y, C, W, INFO )
*
*     Fits the polynomial C(1) + C(2)*T + ... + C(N)*T**(N-1) to the M
*     points (T(I), Y(I)) in the least-squares sense, through the
*     normal equations.  W is workspace of N*N elements.  INFO is 0 on
*     success and K > 0 when the K-th pivot of the Cholesky factor is
*     not positive (the points do not determine the polynomial).
*
      SUBROUTINE DFIT( M, N, T, Y, C, W, INFO )
      INTEGER            M, N, INFO
      DOUBLE PRECISION   T( M ), Y( M ), C( N ), W( N, N )
*
      CALL DGRAM( M, N, T, Y, W, N, C )
      CALL DCHOL( N, W, N, INFO )
      IF( INFO.NE.0 ) RETURN
      CALL DCHSLV( N, W, N, C )
      RETURN
      END
*
*     SUBROUTINE DGRAM( M, N, T, Y, G, LDG, B )
*
*     Forms the Gram matrix G = A**T * A and B = A**T * Y of the
*     Vandermonde matrix A( I, J ) = T( I )**( J-1 ).
*
      SUBROUTINE DGRAM( M, N, T, Y, G, LDG, B )
      INTEGER            M, N, LDG
      DOUBLE PRECISION   T( M ), Y( M ), G( LDG, N ), B( N )
      INTEGER            I, J, K
      DOUBLE PRECISION   P
*
      DO 20 J = 1, N
         B( J ) = 0.0D0
         DO 10 K = 1, N
            G( J, K ) = 0.0D0
   10    CONTINUE
   20 CONTINUE
      DO 50 I = 1, M
         DO 40 J = 1, N
            P = T( I )**( J-1 )
            B( J ) = B( J ) + P*Y( I )
            DO 30 K = 1, N
               G( J, K ) = G( J, K ) + P*T( I )**( K-1 )
   30       CONTINUE
   40    CONTINUE
   50 CONTINUE
      RETURN
      END
