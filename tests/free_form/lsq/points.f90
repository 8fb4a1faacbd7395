! Sample points of a known quadratic with a small, reproducible
! disturbance, and the polynomial model that is fitted to them.
module points
  implicit none
  private
  public :: make_points, model, residual

contains

  subroutine make_points(t, y)
    double precision, intent(out) :: t(:), y(:)
    integer :: i
    do i = 1, size(t)
      t(i) = (i - 1) / dble(size(t) - 1)
      y(i) = 1 - 2*t(i) + 3*t(i)**2 + 1d-3*modulo(37*i, 11)
    end do
  end subroutine make_points

  ! Horner's rule for c(1) + c(2)*s + ... + c(n)*s**(n-1).
  pure double precision function model(c, s)
    double precision, intent(in) :: c(:), s
    integer :: j
    model = 0
    do j = size(c), 1, -1
      model = model*s + c(j)
    end do
  end function model

  double precision function residual(c, t, y) result(r)
    double precision, intent(in) :: c(:), t(:), y(:)
    integer :: i
    r = 0
    do i = 1, size(t)
      r = r + (y(i) - model(c, t(i)))**2
    end do
    r = sqrt(r)
  end function residual

end module points
