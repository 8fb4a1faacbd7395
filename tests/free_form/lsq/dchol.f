*     SUBROUTINE DCHOL( N, A, LDA, INFO )
*
*     Cholesky factor A = L * L**T of a symmetric positive definite
*     matrix; L overwrites the lower triangle of A.
*
      SUBROUTINE DCHOL( N, A, LDA, INFO )
      INTEGER            N, LDA, INFO
      DOUBLE PRECISION   A( LDA, N )
      INTEGER            J
      DOUBLE PRECISION   D, DDOTL
*
      INFO = 0
      DO 10 J = 1, N
         D = A( J, J ) - DDOTL( J-1, A( J, 1 ), LDA, A( J, 1 ), LDA )
         IF( D.LE.0.0D0 ) THEN
            INFO = J
            RETURN
         END IF
         A( J, J ) = SQRT( D )
         CALL DCOLUP( N, J, A, LDA )          ! the column below the pivot
   10 CONTINUE
      RETURN
      END
*
      SUBROUTINE DCOLUP( N, J, A, LDA )
      INTEGER            N, J, LDA
      DOUBLE PRECISION   A( LDA, N ), DDOTL
      INTEGER            I
      DO 10 I = J + 1, N
         A( I, J ) = ( A( I, J ) - DDOTL( J-1, A( I, 1 ), LDA,
     $               A( J, 1 ), LDA ) ) / A( J, J )
   10 CONTINUE
      RETURN
      END
*
*     DOUBLE PRECISION FUNCTION DDOTL( N, X, INCX, Y, INCY )
*
*     Dot product of two strided vectors.
*
      DOUBLE PRECISION FUNCTION DDOTL( N, X, INCX, Y, INCY )
      INTEGER            N, INCX, INCY
      DOUBLE PRECISION   X( * ), Y( * )
      INTEGER            I
      DDOTL = 0.0D0
      DO 10 I = 1, N
         DDOTL = DDOTL + X( 1 + ( I-1 )*INCX )*Y( 1 + ( I-1 )*INCY )
   10 CONTINUE
      RETURN
      END
*
*     Solves L * L**T * X = B with the factor of DCHOL; X overwrites B.
*
      SUBROUTINE DCHSLV( N, A, LDA, B )
      INTEGER            N, LDA
      DOUBLE PRECISION   A( LDA, N ), B( N ), DDOTL
      INTEGER            I
      DO 10 I = 1, N
         B( I ) = ( B( I ) - DDOTL( I-1, A( I, 1 ), LDA, B, 1 ) )
     $            / A( I, I )
   10 CONTINUE
      DO 20 I = N, 1, -1
         B( I ) = ( B( I ) - DDOTL( N-I, A( I+1, I ), 1, B( I+1 ), 1 ) )
     $            / A( I, I )
   20 CONTINUE
      RETURN
      END
