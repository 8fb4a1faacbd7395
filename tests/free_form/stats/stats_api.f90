! Summary statistics of a sample.  The module only declares the
! procedures; their bodies live in the submodule stats_impl, so that a
! change to them does not force the users of the module to recompile.
module stats_api
  implicit none
  private
  public :: summarize, mean, variance, sort_sample

  integer, parameter, public :: wp = selected_real_kind(12)

  interface
    module subroutine summarize(x, label)
      real(wp), intent(in) :: x(:)
      character(len=*), intent(in) :: label
    end subroutine summarize

    module real(wp) function mean(x)
      real(wp), intent(in) :: x(:)
    end function mean

    module function variance(x) result(v)
      real(wp), intent(in) :: x(:)
      real(wp) :: v
    end function variance

    module subroutine sort_sample(x)
      real(wp), intent(inout) :: x(:)
    end subroutine sort_sample
  end interface

end module stats_api
